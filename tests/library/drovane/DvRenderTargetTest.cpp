// Render targets without a GL context: the framebuffer status in the
// object's own words.
#include "DvRenderTarget.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

// Works through a table of statuses and compares what _dvFBOPrintStatus prints with the row's
// text; a row with empty text stands for a status that must print nothing.
TEST(DvFBOStatus, EveryIncompleteStatusIsPrintedInItsWordsAndOthersAsANumber)
{
    struct Case {
        PxUint32    status;
        const char* text;
    };
    // The last row has no wording of its own and takes the numeric form, padded to eight uppercase
    // hex digits: 0x8CDE prints as 00008CDE.
    const Case cases[] = {
        {GL_FRAMEBUFFER_COMPLETE, ""},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_ATTACHMENT_EXT\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT,
         "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_MISSING_ATTACHMENT_EXT\n"},
        {0x8CD8, "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_DUPLICATE_ATTACHMENT_EXT\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_DIMENSIONS_EXT\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_FORMATS_EXT\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_DRAW_BUFFER_EXT\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "DvFBOFrameBuffer::BeginRenderFrame:Error:INCOMPLETE_READ_BUFFER_EXT\n"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "DvFBOFrameBuffer::BeginRenderFrame:Error:UNSUPPORTED_EXT\n"},
        {0x8CDE, "DvFBOFrameBuffer::BeginRenderFrame:Error:00008CDE\n"},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so text printed for an earlier status cannot satisfy a later
        // row.
        PxCaptureOutput out;
        _dvFBOPrintStatus(c.status);
        // The empty row needs its own branch, because find("") succeeds at position 0 of whatever
        // was printed; only equality proves silence.
        if (*c.text) {
            EXPECT_NE(out.Text().find(c.text), std::string::npos) << std::hex << c.status << ": " << out.Text();
        } else {
            EXPECT_EQ(out.Text(), "") << std::hex << c.status;
        }
    }
}
