#pragma once

namespace Quor::Ferlo {

// Process-wide settings of the data paths, made once at the very start of
// main, before any other thread runs (they change the environment and the
// allocator). The benchmarks of those paths start the same way.
//
// - Local time: with TZ unset, glibc checks the zone file (a stat of
//   /etc/localtime) on every mktime and tzset, that is for every time stamp
//   read or converted as local time. TZ=":/etc/localtime" names the same
//   zone and has it read once. A TZ that is set is left alone. The zone is
//   then taken at start-up: a change of the system zone while the program
//   runs shows after a restart.
// - Heap: freed memory is kept for the next use rather than handed back to
//   the system as soon as a hundred kilobytes are free at the top. Reading a
//   project frees and allocates some hundred megabytes in small blocks, and
//   memory handed back is faulted in page by page again on the next read.
// - Web view: Chromium's sandbox refuses to start as root, and the
//   dashboards' web view then fails to come up; as root (and only when the
//   variable is not set already) QTWEBENGINE_DISABLE_SANDBOX=1 is set.
// - Network bearer: the first network request (an Exchange poll) brings up
//   Qt's bearer management, whose generic engine scans the interfaces every
//   10 s for as long as the program runs; nothing here asks the bearer, the
//   link state comes from the kernel (NetworkReach). Unless the variable is
//   set already, QT_EXCLUDE_GENERIC_BEARER=1 leaves that engine out.
void setUpProcess();

// The web view's rule alone, for the effective user id given.
void allowWebViewForUser(unsigned effectiveUserId);

// The bearer's rule alone.
void quietGenericBearer();

} // namespace Quor::Ferlo
