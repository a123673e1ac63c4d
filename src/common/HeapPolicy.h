#pragma once

namespace morlix {

// Every quote poll allocates and frees again some 1.5 MB of rows, texts and records per 1,000 stocks.
// By default the C library hands freed memory at the top of its heap back to the kernel as soon as
// 128 kB are free there, so each poll faults its pages in anew, which costs more than the poll's own
// work. This keeps up to 16 MB of freed heap for reuse instead; a program calls it once at start.
void keepFreedHeapForReuse();

} // namespace morlix
