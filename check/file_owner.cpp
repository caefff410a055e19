/*
 * Puts file ownership into words for the check's messages: stat gives the owner of a path, the
 * password database gives the name, and both are set against the effective user of this process.
 */
#include "check/file_owner.h"

#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kPasswdBuffer = 4096;

struct Owner {
    bool known = false;
    uid_t uid = 0;
};

Owner OwnerOf(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_uid};
}

}  // namespace

std::string UserName(uid_t uid)
{
    passwd entry{};
    passwd* found = nullptr;
    // The strings of the entry lie in this buffer, so the name is copied into the returned string
    // before the buffer goes.
    std::vector<char> buffer(kPasswdBuffer);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

std::string CurrentUserName()
{
    return UserName(geteuid());
}

std::string OtherOwnerOf(const std::string& path)
{
    const Owner owner = OwnerOf(path);
    if (!owner.known || owner.uid == geteuid()) return {};
    // UserName falls back to the number itself, so uid 1234 without a name reads "user with uid
    // 1234" instead of telling the number twice.
    const std::string name = UserName(owner.uid);
    const std::string number = "uid " + std::to_string(owner.uid);
    return name == number ? "user with " + number : "user " + name + " (" + number + ")";
}

std::string ChownFix(const std::string& path, bool folder)
{
    const Owner owner = OwnerOf(path);
    return std::string(folder ? "chown -R " : "chown ") + CurrentUserName() + " " + path + ", or run the host as " +
           (owner.known ? UserName(owner.uid) : std::string("its owner"));
}
