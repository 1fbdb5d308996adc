/*
 * Holds the one current transport pointer, null until something is installed, and forwards both
 * Java-side entry points with their arguments unchanged to KTUtils.
 */
#include "bridge/JavaTransport.h"

#include "bridge/KTUtils.h"

namespace {

JavaTransport* s_current = nullptr; // not owned

} // namespace

void JavaTransport::setCurrent(JavaTransport* transport)
{
    s_current = transport;
}

JavaTransport* JavaTransport::getCurrent()
{
    return s_current;
}

void JavaTransport::cppCallback(int code, const char* text, int type)
{
    KTUtils::cppCallback(code, text, type);
}

std::string JavaTransport::javaActionRetString(int type)
{
    return KTUtils::javaActionRetString(type);
}
