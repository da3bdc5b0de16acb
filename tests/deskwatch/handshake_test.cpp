#include "exchange/handshake.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hexadecimal.h"
#include "scripted_transport.h"
#include "wbxml/element_xml.h"

namespace deskwatch {
namespace {

using Kind = ServerDemand::Kind;

HttpReply http(int status, std::map<std::string, std::string> headers = {}, std::string body = "") {
    return {status, std::move(headers), {}, std::move(body)};
}

HttpReply provision(const std::string& content, int status = 200) {
    return http(status, {}, encodeWbxml(elementFromXml("<Provision xmlns='Provision:'>" + content + "</Provision>")));
}

HttpReply folderSync(int status) {
    return http(
        200, {},
        encodeWbxml(
            {"FolderHierarchy:", "FolderSync", "", {{"FolderHierarchy:", "Status", std::to_string(status), {}}}}));
}

std::string policy(const std::string& content) {
    return "<Policies><Policy>" + content + "</Policy></Policies>";
}

const std::string type = "<PolicyType>MS-EAS-Provisioning-WBXML</PolicyType>";

/// A reply to phase 1 with the temporary key 11.
HttpReply phase1() {
    return provision("<Status>1</Status>" +
                     policy(type + "<Status>1</Status><PolicyKey>11</PolicyKey><Data><EASProvisionDoc>"
                                   "<DevicePasswordEnabled>1</DevicePasswordEnabled></EASProvisionDoc></Data>"));
}

ServerAccount serverAccount(int version) {
    ServerAccount account;
    account.url = "https://mail.example.com/Microsoft-Server-ActiveSync";
    account.user = "bob";
    account.deviceId = "desk0001";
    account.version = version;
    account.policyKey = "7";
    return account;
}

/// What is thrown, or "".
template <class Act>
std::string refusal(Act act) {
    try {
        act();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(Handshake, HighestCommonVersionIsChosenAndThePolicyAskedForWithKeyZero) {
    ScriptedTransport server({http(200, {{"ms-asprotocolversions", "2.5,12.0, 12.1,14.0,14.1,99.0"}}), phase1()});
    auto bob = serverAccount(0);
    const auto demand = Handshake(server, bob, "pass:wörd").connect(std::nullopt);
    EXPECT_EQ(demand.kind, Kind::Policy);
    EXPECT_EQ(demand.temporaryKey, "11");
    ASSERT_EQ(demand.elements.size(), 1U);
    EXPECT_EQ(demand.elements[0].name + "=" + demand.elements[0].value, "DevicePasswordEnabled=1");
    EXPECT_EQ(server.requests[0].method + " " + server.requests[0].url, "OPTIONS " + bob.url);
    EXPECT_EQ(server.requests[1].url, bob.url + "?Cmd=Provision&User=bob&DeviceId=desk0001&DeviceType=DeskWatch");
    EXPECT_EQ(server.header(1, "Authorization"), "Basic Ym9iOnBhc3M6d8O2cmQ=");
    EXPECT_EQ(server.header(1, "MS-ASProtocolVersion"), "14.1");
    EXPECT_EQ(server.header(1, "X-MS-PolicyKey"), "0");
    EXPECT_NE(server.document(1).at({"DeviceInformation", "Set", "Model"}), nullptr);
}

TEST(Handshake, DeviceDescribesItselfWhereTheVersionAllowsOrTheServerInsists) {
    for (const auto& [version, isDescribed] : {std::pair(121, false), {140, false}, {141, true}, {161, true}}) {
        ScriptedTransport server({phase1()});
        auto bob = serverAccount(version);
        Handshake(server, bob, "").askForPolicy();
        EXPECT_EQ(server.document(0).child("DeviceInformation") != nullptr, isDescribed) << version;
    }
    ScriptedTransport server({provision("<Status>165</Status>"), phase1()});
    auto bob = serverAccount(140);
    EXPECT_EQ(Handshake(server, bob, "").askForPolicy().kind, Kind::Policy);
    EXPECT_NE(server.document(1).child("DeviceInformation"), nullptr);
}

TEST(Handshake, AcknowledgementCarriesTheTemporaryKeyAndBringsTheFinalOne) {
    ScriptedTransport server(
        {provision("<Status>1</Status>" + policy(type + "<Status>1</Status><PolicyKey>22</PolicyKey>"))});
    auto bob = serverAccount(141);
    const auto answer = Handshake(server, bob, "").acknowledge("11", Compliance::Partly);
    EXPECT_TRUE(answer.isAccepted);
    EXPECT_FALSE(answer.isOutdated);
    EXPECT_EQ(bob.policyKey, "22");
    EXPECT_EQ(server.header(0, "X-MS-PolicyKey"), "11");
    EXPECT_EQ(elementXml(server.document(0)), R"(<?xml version="1.0" encoding="UTF-8"?>
<Provision xmlns="Provision:">
  <Policies>
    <Policy>
      <PolicyType>MS-EAS-Provisioning-WBXML</PolicyType>
      <PolicyKey>11</PolicyKey>
      <Status>2</Status>
    </Policy>
  </Policies>
</Provision>
)");
}

TEST(Handshake, AnswersToAnAcknowledgementAreToldApart) {
    struct AnswerRow {
        HttpReply reply;
        Compliance compliance;
        bool isAccepted;
        bool isOutdated;
        const char* words;
    };
    const AnswerRow rows[] = {
        {provision("<Status>1</Status>" + policy(type + "<Status>5</Status><PolicyKey>11</PolicyKey>")),
         Compliance::Applied, false, true, "Status of the policy 5, the server has given out another key meanwhile"},
        {provision("<Status>1</Status>" + policy("<Status>2</Status>")), Compliance::Refused, true, false, ""},
        {provision("<Status>1</Status>" + policy("<Status>2</Status>")), Compliance::Applied, false, false,
         "Status of the policy 2, the server has no policy for this user: there is nothing to do"},
        {provision("<Status>1</Status>" + policy(type + "<Status>1</Status>")), Compliance::Applied, false, false,
         "the server gives no key for the accepted policy"},
        {provision("<Status>1</Status>" + policy(type + "<PolicyKey>" + std::string(65, '2') + "</PolicyKey>")),
         Compliance::Applied, false, false, "the server gives no key for the accepted policy"},
        {provision("<Status>3</Status>"), Compliance::Applied, false, false,
         "Status 3, the server failed: try again later"},
        {provision("<Status>5</Status>"), Compliance::Applied, false, true,
         "Status 5, the policy key is not the server's: connect again"},
        {provision("<Status>139</Status>"), Compliance::Partly, false, false,
         "Status 139, the server allows only devices that apply its whole policy"},
        {provision("<Status>145</Status>"), Compliance::ManagedElsewhere, false, false,
         "Status 145, the server does not allow devices that others manage"},
        {provision("<Status>142</Status>"), Compliance::Applied, false, true, "Status 142"},
        {http(449), Compliance::Applied, false, true, "HTTP status 449"},
    };
    for (const auto& row : rows) {
        ScriptedTransport server({row.reply});
        auto bob = serverAccount(141);
        const auto answer = Handshake(server, bob, "").acknowledge("11", row.compliance);
        EXPECT_EQ(answer.isAccepted, row.isAccepted) << row.words;
        EXPECT_EQ(answer.isOutdated, row.isOutdated) << row.words;
        EXPECT_EQ(answer.words.find(row.words), 0U) << answer.words;
        EXPECT_EQ(bob.policyKey, "7") << row.words;
    }
}

TEST(Handshake, KeyWithoutAStatusIsTakenUpToItsLongest) {
    const std::string key(64, '2');
    ScriptedTransport server({provision(policy(type + "<PolicyKey>" + key + "</PolicyKey>"))});
    auto bob = serverAccount(141);
    EXPECT_TRUE(Handshake(server, bob, "").acknowledge("11", Compliance::Applied).isAccepted);
    EXPECT_EQ(bob.policyKey, key);
    ScriptedTransport first({provision("<Policies><Status>1</Status><Policy>" + type + "<PolicyKey>" + key +
                                       "</PolicyKey><Data><EASProvisionDoc/></Data></Policy></Policies>")});
    EXPECT_EQ(Handshake(first, bob, "").askForPolicy().temporaryKey, key);
}

TEST(Handshake, DeviceIsDescribedApartInTheVersionsBetween) {
    for (const auto& [version, requests] : {std::pair(25, 0U), {120, 1U}, {140, 1U}, {141, 0U}}) {
        ScriptedTransport server({});
        auto bob = serverAccount(version);
        Handshake(server, bob, "").describeDevice();
        ASSERT_EQ(server.requests.size(), requests) << version;
        if (requests > 0) {
            EXPECT_EQ(server.header(0, "X-MS-PolicyKey"), "7");
            EXPECT_NE(server.requests[0].url.find("?Cmd=Settings&"), std::string::npos);
            EXPECT_EQ(server.document(0).name, "Settings");
            EXPECT_EQ(server.document(0).at({"DeviceInformation", "Set", "OS"})->text, "Tizen");
        }
    }
}

TEST(Handshake, RefreshAsksForThePolicyOnlyWhenTheServerWantsIt) {
    const HttpReply wishes[] = {
        http(449),
        folderSync(142),
        folderSync(143),
        folderSync(144),
        folderSync(140),
        http(403, {}, folderSync(142).body),
        http(449, {}, encodeWbxml({"FolderHierarchy:", "FolderSync", "", {{"AirSync:", "Status", "142", {}}}}))};
    for (const auto& wish : wishes) {
        ScriptedTransport server({wish, phase1()});
        auto bob = serverAccount(141);
        EXPECT_EQ(Handshake(server, bob, "").refresh().kind, Kind::Policy);
        EXPECT_EQ(server.header(0, "X-MS-PolicyKey"), "7");
        EXPECT_EQ(server.header(1, "X-MS-PolicyKey"), "0");
    }
    for (const int status : {1, 100}) { // what is told below 101 is about folders
        ScriptedTransport server({folderSync(status)});
        auto bob = serverAccount(141);
        EXPECT_EQ(Handshake(server, bob, "").refresh().kind, Kind::Nothing);
        EXPECT_EQ(server.requests[0].body, bytesOf("03 01 6A 00 00 07 56 52 03 30 00 01 01")); // SyncKey 0
    }
}

TEST(Handshake, NewAccountHasKeyZeroForEveryCommand) {
    ScriptedTransport server({folderSync(1)});
    ServerAccount fresh;
    fresh.version = 141;
    Handshake(server, fresh, "").refresh();
    EXPECT_EQ(server.header(0, "X-MS-PolicyKey"), "0");
}

TEST(Handshake, OnlyTheOldVersionsHideAnOrderToWipeInForbidden) {
    for (const auto& [version, requests] : {std::pair(121, 2U), {140, 1U}}) {
        ScriptedTransport server({http(403), http(500)});
        auto bob = serverAccount(version);
        EXPECT_NE(refusal([&, &bob = bob] { Handshake(server, bob, "").refresh(); }), "");
        EXPECT_EQ(server.requests.size(), requests) << version;
    }
}

TEST(Handshake, ServerThatNeverIsContentIsGivenUp) {
    const std::pair<HttpReply, const char*> rows[] = {
        {http(449), "HTTP status 449, the server wants the policy to be accepted first, again and again: ask "
                    "the administrator"},
        {provision("<Status>140</Status>"), "Status 140, the server orders a wipe: mail refresh carries it out"},
        {provision("<Status>141</Status>"), "Status 141, the server misses the policy key: connect again"},
        {provision("<Status>142</Status>"), "Status 142, the server wants the policy to be accepted first, again "
                                            "and again: ask the administrator"},
        {provision("<Status>143</Status>"), "Status 143, the policy is due for refresh, again and again: ask the "
                                            "administrator"},
        {provision("<Status>144</Status>"),
         "Status 144, the policy has changed, again and again: ask the administrator"},
    };
    for (const auto& [again, words] : rows) {
        ScriptedTransport server({http(449), again, again, phase1()});
        auto bob = serverAccount(121);
        EXPECT_EQ(refusal([&] { Handshake(server, bob, "").refresh(); }), words);
        EXPECT_EQ(server.requests.size(), 3U);
    }
}

TEST(Handshake, OrderToWipeWinsOverThePolicyBesideIt) {
    const auto policyBeside =
        policy(type + "<Status>1</Status><PolicyKey>11</PolicyKey><Data><EASProvisionDoc/></Data>");
    const std::pair<HttpReply, Kind> rows[] = {
        {provision("<Status>1</Status>" + policyBeside + "<RemoteWipe/>"), Kind::WipeDevice},
        {provision("<Status>140</Status><RemoteWipe/>"), Kind::WipeDevice},
        {provision("<Status>1</Status><AccountOnlyRemoteWipe/>"), Kind::WipeAccount},
    };
    for (const auto& [reply, kind] : rows) {
        ScriptedTransport server({http(403), reply});
        auto bob = serverAccount(121);
        EXPECT_EQ(Handshake(server, bob, "").refresh().kind, kind);
    }
}

TEST(Handshake, ReportOfAWipeNeedsNoAnswer) {
    ScriptedTransport server({});
    auto bob = serverAccount(161);
    Handshake(server, bob, "").reportWipe(WipeOrder::Account);
    EXPECT_EQ(server.document(0).at({"AccountOnlyRemoteWipe", "Status"})->text, "1");
}

TEST(Handshake, UserWithoutAPolicyIsNoError) {
    for (const auto* const content :
         {"<Status>2</Status>", "<PolicyType>MS-EAS-Provisioning-WBXML</PolicyType><Status>2</Status>",
          "<Status>2</Status><PolicyKey>5</PolicyKey>"}) {
        for (const int version : {25, 141}) { // some servers name the kind of policies that 2.5 does not have
            ScriptedTransport server({provision("<Status>1</Status>" + policy(content))});
            auto bob = serverAccount(version);
            EXPECT_EQ(Handshake(server, bob, "").askForPolicy().kind, Kind::NoPolicy);
        }
    }
}

TEST(Handshake, WhatCannotBeUsedIsToldInWords) {
    const std::pair<HttpReply, const char*> rows[] = {
        {http(401), "the user or the password is wrong"},
        {http(404), "no ActiveSync at this address"},
        {http(299), "HTTP status 299, which is not defined"},
        {http(451), "which is not named"},
        {http(451, {{"x-ms-location", "http://mail.example.com/"}}), "would travel readable"},
        {http(451, {{"x-ms-location", "http://127.0.0.1/"}}), "would travel readable"},
        {http(503, {{"retry-after", "31"}}), "in 31 seconds"},
        {http(200), "without a document"},
        {http(200, {}, "<html>"), "not a WBXML document"},
        {http(500, {}, "\x03\x01\x6A"), "the server failed"},
        {provision("<Status>177</Status>"), "too many devices"},
        {provision("<Status>1</Status>" + policy(type + "<Status>4</Status>")), "damaged"},
        {provision("<Status>1</Status>" + policy("<PolicyType>other</PolicyType><Status>1</Status>")), "has no policy"},
        {provision("<Status>1</Status>" + policy(type + "<Status>1</Status><PolicyKey>1</PolicyKey>")),
         "has no policy"},
        {provision(policy(type + "<PolicyKey>" + std::string(65, '1') + "</PolicyKey><Data><EASProvisionDoc/></Data>")),
         "has no policy"},
        {provision(""), "has no policy"},
    };
    for (const auto& [reply, words] : rows) {
        ScriptedTransport server({reply});
        auto bob = serverAccount(141);
        const auto told = refusal([&server, &bob] { Handshake(server, bob, "").askForPolicy(); });
        EXPECT_NE(told.find(words), std::string::npos) << "said: " << told << ", not: " << words;
    }
}

TEST(Handshake, ServerMovesAndPausesAreFollowed) {
    auto move = http(451, {{"x-ms-location", "https://other.example.com/eas"}});
    move.cookies = {{"a", "of the first server"}};
    ScriptedTransport server(
        {move, http(503, {{"retry-after", "30"}}), http(503), http(503, {{"retry-after", "0"}}), phase1()});
    auto bob = serverAccount(161);
    EXPECT_EQ(Handshake(server, bob, "").askForPolicy().kind, Kind::Policy);
    EXPECT_EQ(bob.url, "https://other.example.com/eas");
    EXPECT_EQ(server.header(1, "Cookie"), "");
    EXPECT_EQ(server.pauses, (std::vector<int>{30, 4, 1}));
}

TEST(Handshake, PausesWithoutANumberGrowAndMovesEnd) {
    ScriptedTransport slow(
        {http(503, {{"retry-after", "-1"}}), http(503, {{"retry-after", "soon"}}), http(503), phase1()});
    auto bob = serverAccount(141);
    Handshake(slow, bob, "").askForPolicy();
    EXPECT_EQ(slow.pauses, (std::vector<int>{2, 4, 8}));
    const auto move = http(451, {{"x-ms-location", "https://other.example.com/eas"}});
    ScriptedTransport moving({move, move, move, move, phase1()});
    EXPECT_NE(refusal([&] { Handshake(moving, bob, "").askForPolicy(); }).find("HTTP status 451"), std::string::npos);
    EXPECT_EQ(moving.requests.size(), 4U);
}

TEST(Handshake, ShortFormOfTheQueryHoldsWhatHeadersHoldElse) {
    ScriptedTransport server({folderSync(142), phase1()});
    auto bob = serverAccount(141);
    bob.form = QueryForm::Base64;
    Handshake(server, bob, "").refresh();
    EXPECT_EQ(server.requests[0].url,
              bob.url + "?" + queryText({"FolderSync", "bob", "desk0001", 141, "7"}, QueryForm::Base64));
    EXPECT_EQ(server.requests[1].url,
              bob.url + "?" + queryText({"Provision", "bob", "desk0001", 141, ""}, QueryForm::Base64));
    EXPECT_EQ(server.header(0, "X-MS-PolicyKey") + server.header(0, "MS-ASProtocolVersion"), "");
}

TEST(Handshake, CookiesGoBackFromVersion16On) {
    for (const auto& [version, cookie] : {std::pair(160, "a=1; b=2"), {141, ""}}) {
        auto first = phase1();
        first.cookies = {{"a", "1"}, {"b", "2"}};
        ScriptedTransport server({first, phase1()});
        auto bob = serverAccount(version);
        Handshake(server, bob, "").askForPolicy();
        Handshake(server, bob, "").askForPolicy();
        EXPECT_EQ(server.header(1, "Cookie"), cookie) << version;
    }
}

TEST(Handshake, OldestVersionBringsItsPolicyAsXml) {
    const std::string xml =
        R"(<wap-provisioningdoc><characteristic type="SecurityPolicy"><parm name="4131" value="0"/></characteristic>)"
        R"(<characteristic type="Registry"><characteristic type="HKLM\AE"><parm name="AEFrequencyType" value="1"/>)"
        R"(<parm name="AEFrequencyValue" value="5"/></characteristic><characteristic type="HKLM\LASSD">)"
        R"(<parm name="DeviceWipeThreshold" value="8"/><parm name="MinimumPasswordLength" value="6"/>)"
        R"(<parm name="PasswordComplexity" value="2"/></characteristic></characteristic></wap-provisioningdoc>)";
    auto reply =
        provision("<Status>1</Status>" + policy("<PolicyType>MS-WAP-Provisioning-XML</PolicyType><Status>1</Status>"
                                                "<PolicyKey>11</PolicyKey><Data><![CDATA[" +
                                                xml + "]]></Data>"));
    ScriptedTransport server({reply});
    auto bob = serverAccount(25);
    std::string read;
    for (const auto& element : Handshake(server, bob, "").askForPolicy().elements) {
        read += element.name + "=" + element.value + " ";
    }
    EXPECT_EQ(read, "DevicePasswordEnabled=1 AlphanumericDevicePasswordRequired=0 MinDevicePasswordLength=6 "
                    "MaxDevicePasswordFailedAttempts=8 MaxInactivityTimeDeviceLock=300 ");
    EXPECT_EQ(server.document(0).at({"Policies", "Policy", "PolicyType"})->text, "MS-WAP-Provisioning-XML");
}

/// What a server that others wrote has sent, byte for byte.
TEST(Handshake, RecordedRepliesAreUnderstood) {
    const auto policyBytes = "03 01 6A 00 00 0E 45 4B 03 31 00 01 46 47 " + wbxmlTypeBytes +
                             "4B 03 31 00 01 49 03 31 39 32 30 31 30 39 31 33 30 00 01 4A 4D 4E 03 31 00 01 54 03 34 "
                             "00 01 53 03 31 00 01 01 01 01 01 ";
    const auto notProvisioned = http(449, {}, bytesOf("03 01 6A 00 00 07 56 00 00 4E 03 31 34 32 00 01 01"));
    const auto wipeOrdered = http(200, {}, bytesOf("03 01 6A 00 00 07 56 00 00 4E 03 31 34 30 00 01 01"));
    const std::tuple<HttpReply, std::string, Kind> rows[] = {
        {notProvisioned, policyBytes + "01", Kind::Policy},
        {wipeOrdered, policyBytes + "0C 01", Kind::WipeDevice},
        {notProvisioned, "03 01 6A 00 00 0E 45 4B 03 31 00 01 46 47 4B 03 32 00 01 01 01 01", Kind::NoPolicy},
    };
    for (const auto& [refusal, reply, kind] : rows) {
        ScriptedTransport server({refusal, http(200, {}, bytesOf(reply))});
        auto bob = serverAccount(141);
        const auto demand = Handshake(server, bob, "").refresh();
        EXPECT_EQ(demand.kind, kind);
        EXPECT_EQ(demand.temporaryKey, kind == Kind::Policy ? "1920109130" : "");
    }
}

} // namespace
} // namespace deskwatch
