#pragma once

namespace Kelvarin::Engine {

// The application version, fixed by the build (CMake's project version).
inline constexpr const char* kVersion = VDN_VERSION;

}  // namespace Kelvarin::Engine
