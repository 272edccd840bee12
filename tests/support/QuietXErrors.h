// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace test
{
/** A bare X server without a window manager rejects some of the framework's window requests;
    outside a stand-alone app the framework leaves such errors to Xlib, which ends the process.
    Tests that put windows on a virtual X server call this first. Does nothing elsewhere. */
void quietXErrors();
} // namespace test
