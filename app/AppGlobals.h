#pragma once

// Program-wide screen factors and build switches, set at launch and read by the pages.

// Visible width / design width (768), and visible height / design height (1363). Under the
// no-border fit one of them is 1 and the other at most 1. Set once by the launch; 1 before.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// The audit build for the Chinese stores: shows an audit notice on the loading page and hides
// store and share entries. Off in this build; nothing changes it at run time.
inline constexpr bool IS_CHINA_AUDIT = false;

// The debug build's page menu: the welcome page's for-parents button and the popup menu's
// more-games entry open TestGameMenu instead. Off in this build.
inline constexpr bool DEBUG_SHOW_TEST_MENU = false;
