/*
 * pe_resources.h -- read and rewrite the resource section of a PE program
 * image held in memory: the tree of types, names and languages and the
 * bytes of each resource.
 *
 * Only the resource section and what its size moves are changed: the
 * section's own header, a ".reloc" section behind it (moved whole, its
 * content unchanged, since nothing refers into it but its data directory),
 * the SizeOfImage and SizeOfInitializedData, and the two data directories.
 * Everything else of the image keeps its bytes and its place.  The same
 * image and resources always give the same bytes.
 */
#ifndef SUPACK_PE_RESOURCES_H
#define SUPACK_PE_RESOURCES_H

#include <stdint.h>

#include <string>
#include <vector>

#define RES_TYPE_ICON        3
#define RES_TYPE_GROUP_ICON  14
#define RES_TYPE_VERSION     16

/* A type or name: a number, or a UTF-16 text when named is set. */
struct ResourceId {
    bool named = false;
    uint32_t number = 0;
    std::u16string text;
};

struct Resource {
    ResourceId type, name;
    uint32_t language = 0;
    uint32_t codePage = 0;
    std::vector<uint8_t> data;
};

/* Ordered as a resource directory lists them: named before numbered,
 * names by their UTF-16 units, numbers ascending. */
bool ResourceIdLess(const ResourceId &a, const ResourceId &b);

/* True when image starts with a DOS header that leads to "PE\0\0". */
bool HasPeHeader(const std::vector<uint8_t> &image);

/*
 * Read every resource of image.  Returns "" with resources filled in (empty
 * for an image without a resource section), or what is wrong: not a PE
 * image, or a resource tree that points outside the image, loops, or nests
 * deeper than three levels.
 */
std::string ReadResources(const std::vector<uint8_t> &image, std::vector<Resource> *resources);

/*
 * Replace the resource section of image with resources (in any order;
 * written sorted).  Returns "" with image rewritten, or why it cannot be
 * done (no resource section, or one followed by a section other than
 * ".reloc"), image unchanged then.
 */
std::string WriteResources(std::vector<uint8_t> *image, std::vector<Resource> resources);

#endif
