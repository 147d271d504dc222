#pragma once

#include <QtGlobal>

// The large builds carry the benchmark collection beside the shipped one, under the same
// resource path; dropping the shipped one before the window starts leaves the large one in its
// place, as if the program had been built with it.
inline void useBenchCollection()
{
#ifdef FANGXIA_BENCH_LARGE_COLLECTION
    Q_CLEANUP_RESOURCE(mdb);
#endif
}
