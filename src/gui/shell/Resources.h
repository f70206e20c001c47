// The resources the program carries in its executable: the splash picture
// and the user guide. A static library's resources must be registered before
// their first use; the windows that use them call this.
#pragma once

namespace orvane::gui {

void InitShellResources();

inline constexpr const char* SplashPicturePath = ":/shell/splash.jpg";
// The user guide: Markdown pages that link to each other by file name.
inline constexpr const char* HelpFolder = ":/help";
inline constexpr const char* HelpContentsUrl = "qrc:/help/index.md";

}  // namespace orvane::gui
