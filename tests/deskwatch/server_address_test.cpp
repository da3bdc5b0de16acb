#include "exchange/server_address.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace deskwatch {
namespace {

TEST(ServerAddress, PathIsAddedWhereThereIsNone) {
    EXPECT_EQ(serverAddress("https://mail.example.com", false), "https://mail.example.com/Microsoft-Server-ActiveSync");
    EXPECT_EQ(serverAddress("http://[::1]:8080/", false), "http://[::1]:8080/Microsoft-Server-ActiveSync");
    EXPECT_EQ(serverAddress("https://mail.example.com/eas", false), "https://mail.example.com/eas");
    EXPECT_EQ(serverAddress("http://mail.example.com/eas", true), "http://mail.example.com/eas");
}

TEST(ServerAddress, UnusableOrUnsafeOneIsRefused) {
    for (const char* const url : {"http://mail.example.com", "http://127.0.0.1.example.com", "http://localhost.example",
                                  "ftp://mail.example.com", "mail.example.com", "https://",
                                  "https://bob:secret@a.example", "https://a.example/?Cmd=Sync", ""}) {
        EXPECT_THROW(serverAddress(url, false), std::runtime_error) << url;
    }
}

TEST(ServerAddress, QueryIsWrittenAndReadInBothForms) {
    const CommandQuery folderSync{"FolderSync", "bob", "desk0002", 141, "809638906"};
    EXPECT_EQ(queryText(folderSync, QueryForm::Base64), "jQkJBAhkZXNrMDAwMgT6G0IwCURlc2tXYXRjaAgDYm9i");
    EXPECT_EQ(queryText({"Provision", "a b&c", "desk0001", 141, ""}, QueryForm::Plain),
              "Cmd=Provision&User=a%20b%26c&DeviceId=desk0001&DeviceType=DeskWatch");
    for (const auto form : {QueryForm::Plain, QueryForm::Base64}) {
        const auto read = readQuery(queryText({"Provision", "b&ob", "desk0001", 121, ""}, form));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->command + read->user + read->deviceId, "Provisionb&obdesk0001");
    }
    for (const std::string command : {"FolderSync", "Settings", "Ping", "Provision"}) {
        EXPECT_EQ(readQuery(queryText({command, "bob", "desk0001", 141, ""}, QueryForm::Base64))->command, command);
    }
    EXPECT_EQ(readQuery("jQkJBAhkZXNrMDAwMgT6G0IwCURlc2tXYXRjaAgDYm9i")->policyKey, "809638906");
    const auto bare = readQuery("Cmd=Ping");
    EXPECT_EQ(bare->user + bare->deviceId + bare->policyKey + std::to_string(bare->version), "0");
    for (const char* const broken :
         {"", "jQkJBAhkZXNr", "?!", "User=bob", "Cmd=%zz",
          "jQkJBAhkZXNrMDAwMgT6G0IwCURlc2tXYXRjaAgDYm8=", "jQ0JBAhkZXNrMDAwMgT6G0IwCURlc2tXYXRjaAgDYm9i"}) {
        EXPECT_FALSE(readQuery(broken)) << broken;
    }
}

TEST(ServerAddress, ShortFormHoldsTextsOfOneByteLengthsFromTheVersionThatHasIt) {
    const auto write = [](const char* command, const std::string& user, int version) {
        return readQuery(queryText({command, user, "desk0001", version, ""}, QueryForm::Base64))->user;
    };
    const std::string longest(255, 'b');
    EXPECT_EQ(write("Provision", longest, 121), longest);
    EXPECT_THROW(write("Provision", longest + "b", 121), std::runtime_error);
    EXPECT_THROW(write("Provision", "bob", 120), std::runtime_error);
    EXPECT_THROW(write("Sync", "bob", 121), std::runtime_error);
}

} // namespace
} // namespace deskwatch
