#ifndef ZEPLIBHELPER_GETIOR_H
#define ZEPLIBHELPER_GETIOR_H

// GetIOR: the client of the discovery exchange. It connects to a server
// factory's port listener over plain TCP, sends the wanted kind (its bytes,
// no length, no terminator) and reads the reply: the factory's IOR text and
// its name, each after a 4-byte big-endian length. It keeps no state and may
// run on several threads at once.
//
//   char ior[4096];
//   uint32_t iorLength = sizeof ior;
//   if (GetIOR("cms.example.com", 0, nullptr, ior, &iorLength, nullptr, nullptr) == GETIOR_OK)
//     ...  // ior holds iorLength - 1 characters and a zero byte
//
// host null: "localhost"; port 0: 13000; kind null: "APSClassFactory".
// iorLength and nameLength give the buffers' capacity in bytes and, when the
// text fits, receive its length plus 1 (the zero byte appended). With
// nameBuffer or nameLength null the name is read and dropped.
//
// Limits: an IOR of more than GETIOR_MAX_IOR_LENGTH bytes or a name of more
// than GETIOR_MAX_NAME_LENGTH bytes fails with GETIOR_FAILED before anything
// is allocated for it. Each wait for data lasts at most
// GETIOR_WAIT_SECONDS, and the whole reply must arrive within
// GETIOR_REPLY_SECONDS of the request being sent. Retries after
// retryable socket errors (EAGAIN, EINTR, EINPROGRESS) are bounded.

#include <cstdint>

extern "C" {

enum GetIORResult {
  GETIOR_OK = 0,
  GETIOR_BUFFER_TOO_SMALL = 1,   // the IOR or the name did not fit its buffer
  GETIOR_FAILED = 2,             // socket, send, receive, time-out, limit or memory failure
  GETIOR_HOST_NOT_FOUND = 3,     // the host name did not resolve (EAI_NONAME, EAI_AGAIN)
  GETIOR_CONNECT_TIMEDOUT = 6,   // ETIMEDOUT while connecting
  GETIOR_CONNECTION_REFUSED = 7  // ECONNREFUSED
};

int GetIOR(const char* host, int port, const char* kind, char* iorBuffer, uint32_t* iorLength, char* nameBuffer,
           uint32_t* nameLength);
}

namespace Zeplibhelper400 {

constexpr uint32_t GETIOR_MAX_IOR_LENGTH = 64 * 1024;
constexpr uint32_t GETIOR_MAX_NAME_LENGTH = 4 * 1024;
constexpr double GETIOR_WAIT_SECONDS = 10.0;
constexpr double GETIOR_REPLY_SECONDS = 20.0;

// Tests shorten the waits; (0, 0) restores the values above.
void SetGetIORWaitsForTesting(double waitSeconds, double replySeconds);

}  // namespace Zeplibhelper400

#endif
