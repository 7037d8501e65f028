#pragma once
// The eased download percentage that the main window shows; IxoMgr's other
// queries for the windows are declared in ixo_mgr.h.

// The largest of x, 100 * erf(0.024 x / sqrt 2) and 1: more progress early
// (about 1.9 x near 0), never less than the true value.
double EaseProgressPercent(double x);
