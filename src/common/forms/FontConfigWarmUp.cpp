#include "common/forms/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace morlix {

FontConfigWarmUp::FontConfigWarmUp()
    : m_thread([] {
          // A configuration that fails to load fails the same way when the text library asks for it.
          static_cast<void>(FcInit());
      })
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace morlix
