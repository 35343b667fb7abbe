#pragma once
// A sound server that takes every connection and never answers: the
// PulseAudio client waits on it for as long as it stays. The process's
// PULSE_SERVER points at it while it lives.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace musictest {

class MuteSoundServer {
 public:
  explicit MuteSoundServer(const std::string& socketPath) : path_(socketPath) {
    ::unlink(path_.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    ok_ = listen_ >= 0 && ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(listen_, 16) == 0;
    if (!ok_) return;
    ::setenv("PULSE_SERVER", ("unix:" + path_).c_str(), 1);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c >= 0) {
          clients_.push_back(c);
          ++accepted_;
        }
      }
    });
  }
  ~MuteSoundServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int c : clients_) ::close(c);
    if (listen_ >= 0) ::close(listen_);
    ::unlink(path_.c_str());
    ::unsetenv("PULSE_SERVER");
  }
  MuteSoundServer(const MuteSoundServer&) = delete;
  MuteSoundServer& operator=(const MuteSoundServer&) = delete;

  bool Ok() const { return ok_; }
  // Waits, up to the limit, until a client has connected.
  bool WaitForClient(std::chrono::seconds limit = std::chrono::seconds(10)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (accepted_ == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return accepted_ > 0;
  }

 private:
  std::string path_;
  int listen_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> clients_;  // the server thread's
  std::thread thread_;
};

// Runs fn on a thread of its own and tells whether it returned within the
// limit; one that does not is left behind, so a call that hangs fails the
// test instead of holding it.
inline bool ReturnsWithin(std::function<void()> fn, std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread([fn = std::move(fn), done] {
    try {
      fn();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  }).detach();
  if (finished.wait_for(limit) != std::future_status::ready) return false;
  finished.get();
  return true;
}

}  // namespace musictest
