// A stand-in for the system's "PASSWORD.CPL": its check answers what the
// file FAKE_PASSWORD_ANSWER holds at that moment (1 accepts, anything else
// refuses) and appends
// to the file FAKE_PASSWORD_LOG the window it was given and the cursor's
// display count at the moment of the call.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  // ShowCursor answers the new count; undo the probe at once.
  const int count = ShowCursor(FALSE) + 1;
  ShowCursor(TRUE);
  char log[MAX_PATH] = {}, answerFile[MAX_PATH] = {};
  int answer = 0;
  if (GetEnvironmentVariableA("FAKE_PASSWORD_ANSWER", answerFile, sizeof answerFile)) {
    if (FILE* f = std::fopen(answerFile, "r")) {
      if (std::fscanf(f, "%d", &answer) != 1) answer = 0;
      std::fclose(f);
    }
  }
  if (GetEnvironmentVariableA("FAKE_PASSWORD_LOG", log, sizeof log)) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "VerifyScreenSavePwd %llu cursor %d\n",
                   static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)), count);
      std::fclose(f);
    }
  }
  return answer == 1;
}
