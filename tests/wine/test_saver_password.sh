#!/usr/bin/env bash
# With "ScreenSaveUsePassword" set, a click asks the system's check (a test
# stand-in for "PASSWORD.CPL" in the system folder): when it refuses, the
# saver goes on, with the cursor hidden again; when it accepts, the saver
# closes. /a HWND calls "PwdChangePasswordA" of a stand-in "MPR.DLL" with
# "SCRSAVE" and the handle.
. "$(dirname "$0")/saver-common.sh"

system32=$IMAGESAVER_WINE_SYSTEM
cp "$IMAGESAVER_WIN/tests/fake_password_cpl.dll" "$system32/PASSWORD.CPL"
cp "$system32/mpr.dll" "$TEST_TMP/mpr.dll.orig"
restore() {
  rm -f "$system32/PASSWORD.CPL"
  cp "$TEST_TMP/mpr.dll.orig" "$system32/mpr.dll"
  registry_password none
  stop_saver
}
trap restore EXIT

export FAKE_PASSWORD_LOG="Z:$TEST_TMP/password.log" FAKE_PASSWORD_ANSWER="Z:$TEST_TMP/answer.txt"
log="$TEST_TMP/password.log"
: >"$log"
make_pictures
printf '[Set]\nRandomImage=0\nImageInterval=30\nEffectSpeed2=1\nPlayMusic=0\n[Pictures]\nharbour.bmp=1\n' | write_settings

# ---- refused, then accepted
registry_password 1
echo 0 >"$TEST_TMP/answer.txt"
# asked N: the system's check has been asked N times.
asked() { [ "$(grep -c '^VerifyScreenSavePwd ' "$log")" -ge "$1" ]; }
start_fullscreen /s
sleep 2
xdotool mousemove 400 300 click 1
wait_until 15 asked 1 || true
sleep 0.5
running || { echo "a refused password closed the saver"; exit 1; }
xdotool click 1
wait_until 15 asked 2 || true
sleep 0.5
running || { echo "a second refusal closed the saver"; exit 1; }
cat "$log"
[ "$(grep -c '^VerifyScreenSavePwd ' "$log")" -eq 2 ] || { echo "the check was not asked once per click"; exit 1; }
grep -q '^VerifyScreenSavePwd 0 ' "$log" && { echo "the check was given no window"; exit 1; }
# The cursor is shown for the check (count 0, from -1) and hidden again
# after a refusal: the second check finds it at 0 again, not at 1.
[ "$(tr -d '\r' <"$log" | grep -c ' cursor 0$')" -eq 2 ] || { echo "the cursor was not shown for the check or not hidden again"; exit 1; }
echo 1 >"$TEST_TMP/answer.txt"
xdotool click 1
wait_exit 10
[ "$(grep -c '^VerifyScreenSavePwd ' "$log")" -eq 3 ] || { echo "the accepting check was not asked"; exit 1; }
echo "refused twice, then accepted and closed"

# ---- no password in force: the library is not asked
registry_password 0
start_fullscreen /s
sleep 2
xdotool click 1
wait_exit 10
[ "$(grep -c '^VerifyScreenSavePwd ' "$log")" -eq 3 ] || { echo "the check was asked without a password in force"; exit 1; }
echo "without a password in force the saver closed at once"

# ---- the password change
cp "$IMAGESAVER_WIN/tests/fake_mpr.dll" "$system32/mpr.dll"
# Wine would load its own built-in library of that name.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mpr=n"
: >"$log"
start_saver /a 4711
wait_exit 20
cat "$log"
tr -d '\r' <"$log" | grep -qx 'PwdChangePasswordA SCRSAVE 4711 0 0' || { echo "the password change was not called as the system's dialog"; exit 1; }
start_saver /a xyz
wait_exit 20
[ "$(wc -l <"$log")" -eq 1 ] || { echo "/a xyz called the password change"; exit 1; }
echo "/a 4711 called the system's password change for screen savers, /a xyz nothing"
