// The screen the layout tests lay lines out on, and how the layout reports:
// its log lines name the screen's address and trace every step.
#ifndef TESTS_LAYOUT_SCREEN_H
#define TESTS_LAYOUT_SCREEN_H

#include "Tarvel/Layout.h"

const Layout::ScreenSize kScreen = {128, 64};
const Layout::Report kReport = {"127.0.6.250", true};

#endif
