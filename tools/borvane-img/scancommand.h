#pragma once
// `borvane-img scan [--type bw|gray|color] [--resolution DPI] PREFIX`: acquires
// every page the default source gives, without the source's window, and writes
// them as PREFIX-1.bmp, PREFIX-2.bmp, ... Returns 0, 2 for a wrong call (the
// caller prints its usage), or 1 after printing the failure to standard error.
// Needs a QCoreApplication.
//
// Cleaning as the pages arrive (scan/pagecleaning.h), each off by default:
// --straighten, --upright, --leave-out-blank [--blank-threshold MM2]. Kept
// pages are numbered without gaps; the closing line counts the blank pages
// left out when they are left out.
#include <QStringList>

int RunScanCommand(const QStringList &args);
