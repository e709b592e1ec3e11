#include "common/error.h"
#include "common/xml.h"

#include <gtest/gtest.h>

namespace lantrov {
namespace {

pugi::xml_document Parsed(std::string_view text)
{
    pugi::xml_document doc;
    xml::Parse(doc, text, "test.xml");
    return doc;
}

TEST(Xml, FirstNodeIsWhateverTheFileStartsWith)
{
    EXPECT_EQ(xml::First_Node(Parsed("<?xml version=\"1.0\"?><a/>")).type(), pugi::node_declaration);
    EXPECT_EQ(xml::First_Node(Parsed("<!-- note --><a/>")).type(), pugi::node_comment);
    EXPECT_STREQ(xml::First_Node(Parsed("\n  <a/>")).name(), "a");
}

TEST(Xml, EmptyTextIsNotADocument)
{
    pugi::xml_document doc;
    EXPECT_THROW(xml::Parse(doc, "", "empty.xml"), Error);
}

TEST(Xml, ElementTextIsKeptAsWritten)
{
    const auto doc = Parsed("<r><a> 1 </a><b>   </b><c/><d>x<e>y</e>z</d><f>&amp;&#10;</f></r>");
    const pugi::xml_node r = doc.first_child();
    EXPECT_EQ(xml::Element_Text(xml::Child_Element(r, "a")), " 1 ");
    EXPECT_EQ(xml::Element_Text(xml::Child_Element(r, "b")), "   ");
    EXPECT_EQ(xml::Element_Text(xml::Child_Element(r, "c")), "");
    EXPECT_EQ(xml::Element_Text(xml::Child_Element(r, "d")), "xz");
    EXPECT_EQ(xml::Element_Text(xml::Child_Element(r, "f")), "&\n");
    EXPECT_FALSE(xml::Child_Element(r, "missing"));
}

TEST(Xml, ParseErrorCarriesMessageAndPosition)
{
    pugi::xml_document doc;
    try {
        xml::Parse(doc, "<a>\n  <b></a>", "broken.xml");
        FAIL() << "no error";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("broken.xml"), std::string::npos) << message;
        EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    }
    EXPECT_FALSE(doc.first_child()) << "nothing half-parsed is left";
}

TEST(Xml, WritesNoDeclarationAndKeepsLineBreaksInAttributes)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    root.append_attribute("Cert") = "line1\nline2\r\nline3";
    xml::Append_Text_Element(root, "Empty", "");
    xml::Append_Text_Element(root, "Text", " a<b ");

    const std::string written = xml::To_String(doc);
    EXPECT_EQ(written.rfind("<Root", 0), 0u) << written;
    EXPECT_EQ(written.find("<?xml"), std::string::npos);
    EXPECT_EQ(written.find("line1\n"), std::string::npos) << "line breaks are character references: " << written;

    const auto reread = Parsed(written);
    EXPECT_STREQ(reread.first_child().attribute("Cert").value(), "line1\nline2\r\nline3");
    EXPECT_EQ(xml::Element_Text(xml::Child_Element(reread.first_child(), "Text")), " a<b ");
}

TEST(Xml, CarriageReturnsInTextSurviveWritingAndReading)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    xml::Append_Text_Element(root, "Text", "a\rb\r\nc\n");
    root.append_child(pugi::node_comment).set_value(" kept ");

    for (const xml::Layout layout : {xml::Layout::Indented, xml::Layout::Raw}) {
        const std::string written = xml::To_String(doc, layout);
        const auto reread = Parsed(written);
        EXPECT_EQ(xml::Element_Text(xml::Child_Element(reread.first_child(), "Text")), "a\rb\r\nc\n") << written;
        EXPECT_NE(written.find("<!-- kept -->"), std::string::npos) << written;
    }
}

}  // namespace
}  // namespace lantrov
