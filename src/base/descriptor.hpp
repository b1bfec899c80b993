#pragma once

#include <unistd.h>

namespace quillnest {

// A file descriptor, closed when it goes out of scope; -1 holds none.
class Descriptor {
  public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() { reset(); }

    [[nodiscard]] int get() const { return m_descriptor; }
    void reset() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = -1;
    }

  private:
    int m_descriptor;
};

}  // namespace quillnest
