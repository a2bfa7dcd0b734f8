// The gateways' reading of result codes and replies, without a network.
#include "plugins/frame/ItemCipher.h"
#include "plugins/frame/SoapClient.h"
#include "plugins/lyrasend/DadosMobile.h"
#include "plugins/pellasend/DadosHuman.h"

#include <gtest/gtest.h>

#include <string>

// Codes are tried as raw replies first, and the parsed code then picks the text. Leading spaces
// and one sign are accepted; a trailing space, a second sign, other text or a number too large for
// 32 bits gives -999.
TEST(LyrasendReplies, CodesAndTheirTexts)
{
    const std::string mpgFailure = "Falha no MPGateway.Contate Lyra Send/Failure MPGateway.Call Lyrasend";
    const std::string carrier = "Erro no acesso as operadoras.Contate Equipe Lyrasend/Contact customer center";
    // From 901 to 999 the codes share this text, and from 800 to 899 the one above, so the cases
    // sit at the ends of both ranges; 900 between them has its own. Codes without a text, such as
    // 2 and 1000, give an empty one.
    const struct {
        const char* reply;
        std::int32_t code;
        std::string text;
    } cases[] = {
        {"0", 0, ""},
        {"1", 1, "Credencial Inv\xE1lida/Invalid Credencial"},
        {"  5", 5, "Mobile fora do formato-Formato +999(9999)99999999/Invalid phone number - non-standard"},
        {"+18", 18, "Mobile est\xE1 na Lista Negra/Mobile is in the Black List"},
        {"800", 800, mpgFailure},
        {"850", 850, mpgFailure},
        {"899", 899, mpgFailure},
        {"900", 900, "Erro de autentica\xE7\xE3o ou Limite de Seguran\xE7" "a excedido/Authentication Error or "
                     "Security Limitation"},
        {"901", 901, carrier},
        {"999", 999, carrier},
        {"2", 2, ""},
        {"1000", 1000, ""},
        {"abc", -999, ""},
        {"", -999, ""},
        {"5 ", -999, ""},
        {"+-5", -999, ""},
        {"99999999999", -999, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DadosMobile::ReplyCode(c.reply), c.code) << c.reply;
        EXPECT_EQ(DadosMobile::ReplyCodeText(DadosMobile::ReplyCode(c.reply)), c.text) << c.reply;
    }
    // This text is checked by its length in bytes alone.
    EXPECT_EQ(DadosMobile::ReplyCodeText(9).size(), 94u);
}

TEST(PellasendReplies, CodeFromTheFirstThreeCharactersAndTheDigitsOfTheNumber)
{
    // " 12x" is read as " 12" and gives 12, while "10 x" is read as "10 " and fails on the
    // trailing space. A bare "000" fails although its three characters are a number: something
    // must follow them, as in "0000".
    const struct {
        const char* reply;
        std::int32_t code;
    } cases[] = {{"000 - Message Sent", 0}, {"0000", 0},   {"000", -999},   {"00", -999},
                 {"-01 blocked", -1},       {" 12x", 12},  {" 00 ok", 0},  {"12a - x", -999},
                 {"", -999},                {"abcd", -999}, {"10 x", -999}};
    for (const auto& c : cases)
        EXPECT_EQ(DadosHuman::ReplyCode(c.reply), c.code) << c.reply;
    // Digits are kept wherever they stand, so the 9 after the letter joins the number.
    EXPECT_EQ(DadosHuman::Digits("+55 (11) 5555-0000 a9"), "5511555500009");
    EXPECT_EQ(DadosHuman::Digits("none"), "");
}

TEST(GatewayEnvelopes, ValuesAreEscapedAndControlCharactersRefused)
{
    std::string envelope;
    // The arguments carry characters that would break the markup if written as they are. Tab and
    // newline are control characters too, but XML allows them, and they must arrive unchanged.
    ASSERT_TRUE(DadosMobile::BuildRequest("urn:a\"b", "<c>", "&", "'", "+1 (2)", "tab\there\nline", &envelope));
    // Inside an attribute a bare quote would end the value early.
    EXPECT_NE(envelope.find("xmlns=\"urn:a&quot;b\""), std::string::npos);
    EXPECT_NE(envelope.find("<Credencial>&lt;c&gt;</Credencial>"), std::string::npos);
    EXPECT_NE(envelope.find("<Principal_User>&amp;</Principal_User>"), std::string::npos);
    EXPECT_NE(envelope.find("<Message>tab\there\nline</Message>"), std::string::npos);
    // XML 1.0 has no way to write this character, not even escaped, so no envelope is built.
    EXPECT_FALSE(DadosMobile::BuildRequest("urn:a", "", "", "", "", std::string("bell\x07"), &envelope));
    EXPECT_FALSE(DadosHuman::BuildRequest("urn:a", "urn:b", "x", std::string("\x01"), "", "", &envelope));
    // Windows-1252 goes out as UTF-8.
    ASSERT_TRUE(DadosHuman::BuildRequest("urn:a", "urn:b", "Jo\xE3o", "", "", "", &envelope));
    EXPECT_NE(envelope.find("<account xsi:type=\"xsd:string\">Jo\xC3\xA3o</account>"), std::string::npos);
}

TEST(GatewayEnvelopes, RepliesAreReadStrictly)
{
    // A reply counts as an envelope by this namespace, whatever prefix it is bound to.
    const std::string ns = "http://schemas.xmlsoap.org/soap/envelope/";
    // The comment inside the value is passed over, and the empty header does not disturb the
    // search for the result.
    SoapReply reply = ReadSoapReply("<s:Envelope xmlns:s=\"" + ns + "\"><s:Header/><s:Body><r><v>0<!--c--></v></r>"
                                    "</s:Body></s:Envelope>");
    EXPECT_TRUE(reply.Ok);
    EXPECT_EQ(reply.Result, "0");
    // The entity is declared and would expand to b, but a reply that brings its own document type
    // is refused.
    reply = ReadSoapReply("<!DOCTYPE x [<!ENTITY a \"b\">]><s:Envelope xmlns:s=\"" + ns +
                          "\"><s:Body><r><v>&a;</v></r></s:Body></s:Envelope>");
    EXPECT_FALSE(reply.Ok);
    // The response element is there but has no child to take a result from, which gets an error
    // text of its own.
    reply = ReadSoapReply("<s:Envelope xmlns:s=\"" + ns + "\"><s:Body><r/></s:Body></s:Envelope>");
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Error, "the gateway's reply holds no result");
    // The closing Envelope tag is absent. The value comes before the break, yet a reply cut short
    // must not pass as a success.
    reply = ReadSoapReply("<s:Envelope xmlns:s=\"" + ns + "\"><s:Body><r><v>0</v></r></s:Body>");
    EXPECT_FALSE(reply.Ok);
    // The element names are right but carry no namespace, so they do not count.
    reply = ReadSoapReply("<Envelope><Body><r><v>0</v></r></Body></Envelope>");
    EXPECT_EQ(reply.Error, "the gateway's reply is not a SOAP envelope");
}

TEST(GatewayItemCipher, RoundTripsAndKeepsTheBlockRule)
{
    // Forty characters do not end on a block boundary, so the round trip covers the whole blocks
    // and the remainder.
    const std::string forty(40, 'k');
    const std::string enciphered = EncipherItem(forty);
    EXPECT_EQ(enciphered.size(), 64u); // two whole blocks and the final one
    std::string plain;
    ASSERT_TRUE(DecipherItem(enciphered, &plain));
    EXPECT_EQ(plain, forty);
    EXPECT_FALSE(DecipherItem("abc", &plain));
    // The output still held the forty characters from the call before; a failure must empty it, so
    // that old text is not taken for a result.
    EXPECT_EQ(plain, "");
    // Four characters, unlike the three above, so the refusal here does not hang on that odd
    // length.
    EXPECT_FALSE(DecipherItem("****", &plain));
}
