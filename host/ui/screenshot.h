#pragma once
// Pictures of the running window for a person checking a build by hand:
//   EMU_SCREENSHOT=<prefix>  writes <prefix>-screen.png (screen only) after
//                            EMU_SCREENSHOT_DELAY_MS (default 3000), then
//                            <prefix>-panel.png (whole panel), then one
//                            <prefix>-key<i>.png after each controller key
//                            code listed in EMU_SCREENSHOT_KEYS ("4,4,1");
//   EMU_SCREENSHOT_QUIT=1    closes the window afterwards.
// Without EMU_SCREENSHOT nothing happens.
class main_frame;

void start_screenshots_if_asked(main_frame& frame);
