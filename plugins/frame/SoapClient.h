#pragma once

#include <cstddef>
#include <string>

// SOAP 1.1 over HTTPS for the gateway plug-ins: one blocking POST in the
// caller's thread, with connect and total time-outs, TLS peer and host
// verification, and a cap on the reply's size. Texts here are UTF-8.
//
// Machine-wide settings read for each call: SmsGatewayCaFile (a file of
// trusted certificates in PEM form; empty: the system's), SmsGatewayConnectTimeoutMs
// (default 15000) and SmsGatewayTimeoutMs (default 60000).

inline constexpr std::size_t kSoapReplyCap = 256 * 1024;

struct SoapReply {
    // True when a whole SOAP envelope came back and its body holds no fault.
    bool Ok = false;
    // The text of the first element inside the body's first element: the
    // operation's result (UTF-8). Only when Ok.
    std::string Result;
    // Why the call failed, for the user (UTF-8).
    std::string Error;
};

// Escapes a UTF-8 value for element content or an attribute; false when it
// holds a character XML 1.0 cannot carry (a control character other than
// tab, line feed and carriage return).
bool XmlEscape(const std::string& value, std::string* escaped);

// Posts the envelope to the endpoint with the SOAP action header and reads
// the reply.
SoapReply PostSoap(const std::string& endpoint, const std::string& soapAction, const std::string& envelope);

// Reads a SOAP 1.1 reply envelope (exposed for the tests of odd replies).
SoapReply ReadSoapReply(const std::string& body);
