#include "platform/files/xml.h"

#include "platform/files/record.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

TEST(Xml, WritesNestedValuesOnePerLine) {
    Record net;
    net.add("type", std::string("a<b&amp;'\">"));
    net.add("w", arma::mat{{0.1, 1e20}, {1.0 / 3, -arma::datum::inf}});
    net.add("wi", Value{});
    net.add("nodes", Record{{"on"}, {Logical{arma::rowvec{1, 0}}, std::string()}, 1, 2});
    net.add("info", List{{toValue(1), toValue(2), List{}, Record{}}, 2, 2});
    EXPECT_EQ(xml_format(net, "MLP Network Data"),
              R"(<MLP_Network_Data xml_tb_version="2.0" idx="1" type="struct" size="1 1">
  <type idx="1" type="char" size="1 11">a&lt;b&amp;amp;&apos;&quot;&gt;</type>
  <w idx="1" type="double" size="2 2">0.1 0.3333333333333333 1e+20 -Inf</w>
  <wi idx="1" type="double" size="0 0"/> 
  <nodes idx="1" type="struct" size="1 2">
    <on idx="1" type="boolean" size="1 2">1 0</on>
    <on idx="2" type="char" size="0 0"/> 
  </nodes>
  <info idx="1" type="cell" size="2 2">
    <item idx="1" type="double" size="1 1">1</item>
    <item idx="2" type="double" size="1 1">2</item>
    <item idx="3" type="cell" size="0 0"/> 
    <item idx="4" type="struct" size="1 1">
    </item>
  </info>
</MLP_Network_Data>
)");
}

TEST(Xml, FilesHaveAValidRootAndCrLfLineEnds) {
    const test::ScratchFolder folder;
    writeXmlFile(folder / "a.xml", toValue(7), "");
    EXPECT_EQ(folder.read("a.xml"), R"(<root xml_tb_version="2.0" idx="1" type="double" size="1 1">7</root>)"
                                    "\r\n");
    EXPECT_THAT(xml_format(toValue(7), "3<d>"), testing::StartsWith("<_3_d_ "));
}

}  // namespace
}  // namespace brevak
