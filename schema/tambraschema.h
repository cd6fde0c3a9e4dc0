#pragma once
#include <QString>

// The statements that make an empty TAMBRA.GDB.
QString TambraSchema();
// The statements that add the page text and its search index to a store,
// new or existing (see pagetext.sql for what may run again).
QString PageTextSchema();
