// Who owns a file of the deployment, against the user that runs the check.
// The plug-in makes its files private to the user that runs the host (mode
// 0600, SLData 0700), so a file or folder of another owner fails even
// where this user may write it (root may write anything): the files made
// there would belong to one user and those already there to the other,
// and each could not open the other's.
#pragma once

#include <string>
#include <sys/types.h>

// The user's name, or "uid <n>" for a uid without one.
std::string UserName(uid_t uid);
// The user that the check runs as (the effective one).
std::string CurrentUserName();

// The owner of a path that another user owns, in words ("user nobody (uid
// 65534)"); empty when this user owns it or it cannot be told.
std::string OtherOwnerOf(const std::string& path);

// What gives this user the path of another owner: "chown [-R] <this user>
// <path>, or run the host as <owner>" (-R for a folder and what it holds).
std::string ChownFix(const std::string& path, bool folder);
