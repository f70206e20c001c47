// The resources the program carries in its executable: the splash picture
// and the user guide. A static library's resources must be registered before
// their first use; the windows that use them call this.
#pragma once

namespace orvane::gui {

void InitShellResources();

// The program's name and icon for every window it opens: the icon at every
// size the build rendered (:/program-icon, linked into the programs that
// show windows), set before the first window exists, since the work space's
// child windows take the icon when they are made.
void SetProgramIdentity();

inline constexpr const char* SplashPicturePath = ":/shell/splash.jpg";
// The user guide: Markdown pages that link to each other by file name.
inline constexpr const char* HelpFolder = ":/help";
inline constexpr const char* HelpContentsUrl = "qrc:/help/index.md";

}  // namespace orvane::gui
