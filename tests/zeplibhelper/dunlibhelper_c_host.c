/* A host in plain C: builds against <zeplibhelper/dunlibhelper.h> alone and
 * traces through the library. Exits 0 when every call answered as expected. */
#include <zeplibhelper/dunlibhelper.h>

int main(int argc, char** argv) {
  int failures = 0;
  EXTERN_C_DUNLIBHELPER_Initialize(argc, argv);
  if (EXTERN_C_DUNLIBHELPER_ShouldTrace(0, __FILE__) != 1) ++failures;
  EXTERN_C_DUNLIBHELPER_Trace(__FILE__, __LINE__, 0, "C host: started");
  if (EXTERN_C_DUNLIBHELPER_ShouldAssert() != 1) ++failures;
  if (EXTERN_C_DUNLIBHELPER_Terminate() > 1) ++failures;
  return failures;
}
