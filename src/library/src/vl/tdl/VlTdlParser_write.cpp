// Data-tree writer: one node a call, children indented by tabs, property
// lines aligned under the "(" and comments as "// " blocks.
#include "tdl/VlTdlParser.h"

namespace {

// "// " before each line of the comment, lines joined by a line feed and the indent.
VlString _commentBlock(const VlString& comment, const VlString& indent)
{
    // The text "a\nb" with a one-tab indent becomes "// a", a line feed, a tab and "// b". The
    // first line gets no indent and the last no line feed, since the caller has already placed the
    // first and adds the end itself.
    VlString out;
    int start = 0;
    for (;;) {
        const int lf = comment.Find('\n', start);
        out.Append("// ");
        if (lf < 0) {
            out.Append(comment.GetBuffer(), start, comment.GetLength());
            return out;
        }
        out.Append(comment.GetBuffer(), start, lf);
        out.Append("\n");
        out.Append(indent);
        start = lf + 1;
    }
}

}  // namespace

// The given node itself is not written, so a root leaves no trace of its own name in the text. A
// null tree gives an empty text.
VlString VlTdlParser::WriteTree(VlTdlTree* tree, PxUint32 isRightComment)
{
    VlString out;
    if (!tree) return out;
    for (VlTdlTree* child = tree->GetChildTree(0); child; child = child->GetNextTree()) {
        _writeNode(out, child, 0, isRightComment);
    }
    return out;
}

// Writes the comment, the name or value, the properties and then the children, each child one
// level deeper. Comments are for people only: the parser skips them, so they do not survive being
// read back.
void VlTdlParser::_writeNode(VlString& out, VlTdlTree* node, int depth, PxUint32 isRightComment)
{
    const VlString indent(depth, '\t');
    const VlString comment(node->GetComment());
    if (comment.GetLength() > 0) {
        out.Append(indent);
        out.Append(_commentBlock(comment, indent));
        out.Append("\n");
    }

    const VlString name = node->GetType() == VL_TDL_TREE_DATA ? node->GetData().GetDataString()
                                                              : VlString(node->GetSymbol());
    out.Append(indent);
    out.Append(name);

    if (const VlTdlProperty* p = node->GetFirstProperty()) {
        out.Append("(\n");
        // Puts as many spaces after the tabs as the name has bytes, so the closing ")" stands
        // under the "(". For a name of three bytes that is column 3 after the tabs, with the
        // properties two columns further in.
        const VlString propertyIndent = indent + VlString(name.GetLength(), ' ');
        for (; p; p = p->GetNextProperty()) {
            const VlString value = p->GetData().GetDataString();
            const VlString pcomment(p->GetComment());
            if (pcomment.GetLength() == 0) {
                out.Append(propertyIndent);
                out.AppendFormat("  %s = %s,\n", p->GetName(), value.GetBuffer());
            } else if (isRightComment) {
                // The property is formatted apart because its length gives the column of the
                // comment. "  a = 1, " is 9 bytes long, so further comment lines start 9 spaces
                // after the property indent.
                VlString line;
                line.Format("  %s = %s, ", p->GetName(), value.GetBuffer());
                out.Append(propertyIndent);
                out.Append(line);
                out.Append(_commentBlock(pcomment, propertyIndent + VlString(line.GetLength(), ' ')));
                out.Append("\n");
            } else {
                const VlString lineIndent = propertyIndent + "  ";
                out.Append(lineIndent);
                out.Append(_commentBlock(pcomment, lineIndent));
                out.Append("\n");
                out.Append(lineIndent);
                out.AppendFormat("%s = %s,\n", p->GetName(), value.GetBuffer());
            }
        }
        out.Append(propertyIndent);
        out.Append(")");
    }

    if (node->GetChildTree(0)) {
        out.Append(" {\n");
        for (VlTdlTree* child = node->GetChildTree(0); child; child = child->GetNextTree()) {
            _writeNode(out, child, depth + 1, isRightComment);
        }
        out.Append(indent);
        // The parser consumes this comma together with the brace.
        out.Append("},\n");
    } else {
        // The comma is required after a symbol without a block, because _entry fails if the text
        // ends or another symbol follows directly.
        out.Append(",\n");
    }
}
