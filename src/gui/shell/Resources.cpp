#include "gui/shell/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function where it is used, so it
// must be used outside any namespace.
static void RegisterShellResources() { Q_INIT_RESOURCE(Shell); }

namespace orvane::gui {

void InitShellResources() {
  static const bool registered = (RegisterShellResources(), true);
  (void)registered;
}

}  // namespace orvane::gui
