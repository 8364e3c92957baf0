// Connects the columns "撤单锁定" and "撤单次数" of the list-column tables to the trading
// core. The first advanced list made calls it; calling it again is harmless.
#pragma once

// Links the columns to the process-wide core whenever one exists (it never creates the
// core; while there is none the cells read as if the core held nothing).
void InstallCoreColumnLink();
