/*
 * Builds the XML parts that tie a Word document together, gathers them with the finished body,
 * styles and pictures, and hands the list to zip_package. The same two inputs drive the whole of
 * it: whether the body has a header or footer, and the order of the pictures. Content types,
 * relationships and the part list are written separately from them, so a change to a part's name
 * or condition has to be made in each place, or the package will name a part it does not hold.
 */
#include "standin/engine/conversion/word_package.hpp"

#include "standin/engine/conversion/word_document.hpp"
#include "standin/engine/conversion/xml_writer.hpp"
#include "standin/engine/conversion/zip_package.hpp"

namespace wendle::standin {
namespace {

// The XML namespace of a relationships part. The similar constant below is instead the start of a
// relationship's Type, and its closing slash lets "styles" or "image" be appended directly.
constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kOfficeRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

constexpr const char* kWordprocessing =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Default entries give a type by file extension, Override entries by part name. Without its
// Override a WordprocessingML part would count as plain application/xml.
std::string content_types(const WordBody& body) {
  XmlWriter xml;
  xml.open("Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
  xml.leaf("Default",
           {{"Extension", "rels"},
            {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
  xml.leaf("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
  // Both picture types are declared even when there are no pictures. A picture's extension must be
  // "png" or "jpeg" to have a content type here; "jpg" would match neither.
  xml.leaf("Default", {{"Extension", "png"}, {"ContentType", "image/png"}});
  xml.leaf("Default", {{"Extension", "jpeg"}, {"ContentType", "image/jpeg"}});
  xml.leaf("Override",
           {{"PartName", "/word/document.xml"},
            {"ContentType",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}});
  xml.leaf("Override",
           {{"PartName", "/word/styles.xml"},
            {"ContentType",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"}});
  // The same test guards the relationship and the part itself further down; the three must agree.
  if (body.header_xml)
    xml.leaf("Override", {{"PartName", "/word/header1.xml"},
                          {"ContentType", std::string(kWordprocessing) + "header+xml"}});
  if (body.footer_xml)
    xml.leaf("Override", {{"PartName", "/word/footer1.xml"},
                          {"ContentType", std::string(kWordprocessing) + "footer+xml"}});
  return xml.take();
}

// Lets a reader find the main part. The target is relative to the package root, hence
// "word/document.xml" with its folder.
std::string package_relationships() {
  XmlWriter xml;
  xml.open("Relationships", {{"xmlns", kRelationships}});
  xml.leaf("Relationship", {{"Id", "rId1"},
                            {"Type", std::string(kOfficeRelationship) + "officeDocument"},
                            {"Target", "word/document.xml"}});
  return xml.take();
}

// A path relative to word/, numbered from one: index 0 with extension "png" gives
// "media/image1.png".
std::string picture_name(std::size_t index, const PictureFile& picture) {
  return "media/image" + std::to_string(index + 1) + "." + picture.extension;
}

// Targets here are relative to word/, the folder of the document they belong to, so they carry no
// "word/" prefix.
std::string document_relationships(const WordBody& body, const std::vector<PictureFile>& pictures) {
  XmlWriter xml;
  xml.open("Relationships", {{"xmlns", kRelationships}});
  xml.leaf("Relationship", {{"Id", "rIdStyles"},
                            {"Type", std::string(kOfficeRelationship) + "styles"},
                            {"Target", "styles.xml"}});
  if (body.header_xml)
    xml.leaf("Relationship", {{"Id", kHeaderRelationship},
                              {"Type", std::string(kOfficeRelationship) + "header"},
                              {"Target", "header1.xml"}});
  if (body.footer_xml)
    xml.leaf("Relationship", {{"Id", kFooterRelationship},
                              {"Type", std::string(kOfficeRelationship) + "footer"},
                              {"Target", "footer1.xml"}});
  // The id comes from the picture's index, so the list must be in the order the document's XML was
  // written against, or references would show the wrong picture.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    xml.leaf("Relationship", {{"Id", picture_relationship(i)},
                              {"Type", std::string(kOfficeRelationship) + "image"},
                              {"Target", picture_name(i, pictures[i])}});
  }
  return xml.take();
}

}  // namespace

std::optional<std::string> word_package(const WordBody& body, const std::string& styles_xml,
                                        const std::vector<PictureFile>& pictures) {
  std::vector<PackagePart> parts;
  parts.push_back({"[Content_Types].xml", content_types(body)});
  parts.push_back({"_rels/.rels", package_relationships()});
  parts.push_back({"word/document.xml", body.document_xml});
  parts.push_back({"word/styles.xml", styles_xml});
  parts.push_back({"word/_rels/document.xml.rels", document_relationships(body, pictures)});
  if (body.header_xml) parts.push_back({"word/header1.xml", *body.header_xml});
  if (body.footer_xml) parts.push_back({"word/footer1.xml", *body.footer_xml});
  // The part name needs the folder that the relationship target leaves out, such as
  // "word/media/image1.png".
  for (std::size_t i = 0; i < pictures.size(); ++i)
    parts.push_back({"word/" + picture_name(i, pictures[i]), pictures[i].bytes});
  // An empty result from zip_package goes to the caller as it is.
  return zip_package(parts);
}

}  // namespace wendle::standin
