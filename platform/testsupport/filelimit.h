#ifndef TESTSUPPORT_FILELIMIT_H
#define TESTSUPPORT_FILELIMIT_H

// The calling process's limit of open descriptors, for tests that make a
// call fail as it does when descriptors run out. Use it in a forked child
// (forkedchild.h): the limit holds for the whole process.
//
//   ZepTest::ForkedChild child([] {
//     const unsigned saved = ZepTest::OpenFileLimit();
//     ZepTest::SetOpenFileLimit(ZepTest::LowestFreeDescriptor());   // the next open fails
//     ...
//     ZepTest::SetOpenFileLimit(saved);
//   });

namespace ZepTest {

// The current (soft) limit.
unsigned OpenFileLimit();
// Sets the soft limit; false when the system refused it.
bool SetOpenFileLimit(unsigned limit);
// The number the next opened descriptor would get: every lower one is open.
unsigned LowestFreeDescriptor();

}  // namespace ZepTest

#endif
