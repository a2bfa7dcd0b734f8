#pragma once

#include "platform/Exception.h"

#include <string>

// The class library's persistent base: an object that can copy another of its
// kind through Assign. A class that knows its sources overrides Assign and
// passes every other source on to the base, which refuses it.
class TPersistent {
public:
    TPersistent() = default;
    virtual ~TPersistent() = default;
    TPersistent(const TPersistent&) = default;
    TPersistent& operator=(const TPersistent&) = default;

    // Raises EConvertError "Cannot assign a X to a Y" (X "nil" for no source).
    virtual void Assign(const TPersistent* source)
    {
        throw EConvertError(std::string("Cannot assign a ") + (source ? source->ClassName() : "nil") + " to a " +
                            ClassName());
    }
    virtual const char* ClassName() const { return "TPersistent"; }
};
