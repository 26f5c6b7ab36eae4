// The live page as built into the program: the HTML, its script and its
// style. Nothing else is loaded, from the emulator or from anywhere.
#ifndef LEDSCREEN_SIM_LIVE_PAGE_H
#define LEDSCREEN_SIM_LIVE_PAGE_H

namespace ledsim {

const char* LivePageHtml();
const char* LivePageScript();
const char* LivePageStyle();

}  // namespace ledsim

#endif
