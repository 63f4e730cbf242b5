#include "vj/server/ServerSettings.h"

#include <gtest/gtest.h>

namespace ServerSettings = vj::ServerSettings;

TEST(ServerSettings, BuildEndpointIsTheMakersHttpsRpcPath)
{
    const auto endpoint = ServerSettings::getServerEndpoint();
    EXPECT_EQ(endpoint.getScheme(), "https");
    EXPECT_EQ(endpoint.getSubPath(), "api/rpc2.php");
    EXPECT_EQ(ServerSettings::getServerWebsiteHost(), endpoint.getDomain());
}

TEST(ServerSettings, AcceptOnlyHttpsEndpointsAndPlainHttpOnTheLoopbackAddress)
{
    const struct
    {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://www.example.com/api/rpc2.php", true},
        {"https://www.example.com:8443/api/rpc2.php", true},
        {"HTTPS://www.example.com/", true},
        {"http://127.0.0.1:4000/api/rpc2.php", true},
        {"http://www.example.com/api/rpc2.php", false},
        {"http://localhost:4000/", false},
        {"http://10.0.0.1/", false},
        {"ftp://www.example.com/", false},
        {"file:///etc/passwd", false},
        {"https:///nohost", false},
        {"https://user@www.example.com/", false},
        {"https://www.example.com:1@other.example/", false},
        {"https://www.example.com:port/", false},
        {"https://www.exa mple.com/", false},
        {"https://www.example.com\\@other.example/", false},
        {"javascript:alert(1)", false},
        {"", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(ServerSettings::isAcceptedEndpoint(juce::URL(c.url)), c.accepted) << c.url;
}

TEST(ServerSettings, WebsiteLinksMustBeAcceptedUrlsOnTheEndpointsHost)
{
    ASSERT_TRUE(ServerSettings::setServerEndpointForTesting(juce::URL("http://127.0.0.1:4567/api/rpc2.php")));
    EXPECT_EQ(ServerSettings::getServerWebsiteHost(), "127.0.0.1");

    const struct
    {
        const char* url;
        bool isMakerLink;
    } cases[] = {
        {"http://127.0.0.1:4567/download/2.0", true}, {"http://127.0.0.1:9999/changelog.txt?v=2", true},
        {"https://127.0.0.1/download", true},         {"https://www.example.com/download", false},
        {"http://127.0.0.1.example.com/", false},     {"http://127.0.0.1:4567@www.example.com/", false},
        {"file://127.0.0.1/etc/passwd", false},       {"", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(ServerSettings::isMakerWebsiteLink(juce::URL(c.url)), c.isMakerLink) << c.url;

    ServerSettings::setServerEndpointForTesting({});
}

TEST(ServerSettings, RefuseTestEndpointsThatAreNotAcceptedAndRestoreTheBuildOne)
{
    const auto built = ServerSettings::getServerEndpoint();

    EXPECT_FALSE(
        ServerSettings::setServerEndpointForTesting(juce::URL("http://www.example.com/api/rpc2.php")));
    EXPECT_EQ(ServerSettings::getServerEndpoint(), built);

    EXPECT_TRUE(
        ServerSettings::setServerEndpointForTesting(juce::URL("https://www.example.com/api/rpc2.php")));
    EXPECT_EQ(ServerSettings::getServerWebsiteHost(), "www.example.com");

    EXPECT_TRUE(ServerSettings::setServerEndpointForTesting({}));
    EXPECT_EQ(ServerSettings::getServerEndpoint(), built);
}

TEST(ServerSettings, TestBuildsConnectOnlyToTheLoopbackAddress)
{
    const struct
    {
        const char* url;
        bool mayConnect;
    } cases[] = {
        {"http://127.0.0.1:4000/api/rpc2.php", true},
        {"https://127.0.0.1/changelog.txt", true},
        {"https://www.example.com/api/rpc2.php", false},
        {"https://127.0.0.1.example.com/", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(ServerSettings::mayConnectTo(juce::URL(c.url)), c.mayConnect) << c.url;
    EXPECT_FALSE(ServerSettings::mayConnectTo(ServerSettings::getServerEndpoint()));
}
