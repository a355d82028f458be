// SPDX-License-Identifier: MIT
// A library that the test of the window's failure leaves uninstalled, and a
// window module that needs it.
#ifdef QV_NEEDS_GONE
int QvGone();
extern "C" int qv_sdl_module() { return QvGone(); }
#else
int QvGone() { return 0; }
#endif
