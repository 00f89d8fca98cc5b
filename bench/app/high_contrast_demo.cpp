// The real main window as a user of a dark high-contrast theme sees it, for
// a screenshot. The system's high-contrast switch cannot be turned on
// everywhere the program runs (Wine refuses SPI_SETHIGHCONTRAST), so the
// window's question is answered "on" here; the colours it then paints with
// are the system's, set in the registry of the prefix this runs in.
//   build/x64/bench/app/high_contrast_demo.exe [card file]

#include <windows.h>

#include "app/main_window/card_app.h"
#include "core/qerror.h"
#include "window/ui_colors.h"

namespace {

bool AlwaysOn() {
    return true;
}

}  // namespace

int wmain(int, wchar_t**) {
    kiln::qwin::SetHighContrastQuery(AlwaysOn);
    try {
        CardApp app(GetModuleHandleW(nullptr), DatabaseFromCommandLine(GetCommandLineW()), SW_SHOWNORMAL);
        return app.Run();
    } catch (const kiln::qstd::QError&) {
        return 0;
    }
}
