// A stand-in for the system's "MPR.DLL": its password change appends its
// arguments to the file FAKE_PASSWORD_LOG and answers 0.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND window, DWORD reserved1,
                                                                 LPVOID reserved2) {
  char log[MAX_PATH] = {};
  if (GetEnvironmentVariableA("FAKE_PASSWORD_LOG", log, sizeof log)) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "PwdChangePasswordA %s %llu %lu %llu\n", provider ? provider : "(null)",
                   static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                   static_cast<unsigned long>(reserved1),
                   static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(reserved2)));
      std::fclose(f);
    }
  }
  return 0;
}
