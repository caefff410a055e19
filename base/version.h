// The version of the plug-in, the host program and the check, which are
// built and shipped together: the project's version in CMakeLists.txt.
#pragma once

inline constexpr const char* kHuxVersion = HUX_VERSION;
