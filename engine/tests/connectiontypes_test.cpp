#include "engine/camera/connectiontypes.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using vdl::engine::ClickStyleText;
using vdl::engine::ConnectionTypeText;
using vdl::engine::kConnectionTypeCount;
using vdl::engine::PortProposal;
using vdl::engine::ProposedPorts;

TEST(connectiontypes, ItemTextsByStoredValue) {
    const std::map<int, std::string> expected = {
        {-1, ""},
        {0, "Työnnä (normaali stream)"},
        {1, "Vedä (pidä päällä GETeillä)"},
        {2, "Lumivex / Web-näkymä"},
        {9, "Video for Windows laite"},
        {11, "ACTI MPEG4"},
        {19, "Canon VB60 style (not supported)"},
        {26, "ff http generic h/mpeg"},
        {27, "rtsp h264 with libx264"},
        {28, ""},
    };
    for (const auto& [type, text] : expected) EXPECT_EQ(ConnectionTypeText(type), text) << type;
    for (int t = 0; t < kConnectionTypeCount; ++t) EXPECT_FALSE(ConnectionTypeText(t).empty());

    EXPECT_EQ(ClickStyleText(0), "Ei valittuna");
    EXPECT_EQ(ClickStyleText(3), "Axis Compatible");
    EXPECT_EQ(ClickStyleText(5), "Canon");
    EXPECT_EQ(ClickStyleText(6), "");
}

TEST(connectiontypes, PortsAreProposedOnlyForTypesWithAPortOfTheirOwn) {
    const std::map<int, PortProposal> proposing = {
        {2, {8080, 0}}, {3, {1600, 0}}, {4, {7777, 0}}, {8, {4321, 0}}, {11, {6002, 6001}}};
    for (int t = -1; t <= kConnectionTypeCount; ++t) {
        const auto p = ProposedPorts(t);
        const auto it = proposing.find(t);
        if (it == proposing.end()) {
            EXPECT_FALSE(p.has_value()) << t;
            continue;
        }
        ASSERT_TRUE(p.has_value()) << t;
        EXPECT_EQ(p->video_port, it->second.video_port) << t;
        EXPECT_EQ(p->control_port, it->second.control_port) << t;
    }
}

}  // namespace
