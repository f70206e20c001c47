// The resources the program carries in its executable: the splash picture
// and the user guide. A static library's resources must be registered before
// their first use; the windows that use them call this.
#pragma once

namespace orvane::gui {

void InitShellResources();

inline constexpr const char* SplashPicturePath = ":/shell/splash.jpg";

}  // namespace orvane::gui
