// The LaTeX picture environment: «\begin{picture}(w,h)(x0,y0) ...
// \end{picture}» is a box w by h times \unitlength, standing on the
// baseline, whose commands place objects at picture coordinates (y upward)
// and draw lines, vectors, circles, ovals, curves and graph paper.
//
// The commands are generic argumented nodes read from their signatures;
// their layout and drawing are the routines registered on their names
// (RegisterPictureCommands). A picture point (px, py) maps to the logical
// point (X + S(px) - S(x0), Y + S(py) - S(y0)), with (X, Y) the picture's
// lower-left corner and S(v) the length v times \unitlength.
#pragma once

#include "format/TFmtElementNode.h"

class TFmtPointNode;

class TFmtPictureNode : public TFmtElementNode {
  DECLARE_XTYPE(TFmtPictureNode)
 public:
  TFmtPictureNode();
  TFmtPictureNode(const TFmtPictureNode& source);
  ~TFmtPictureNode() override;

  XObject* Clone() const override;
  TFmtPictureNode* Duplicate() override;

  TFmtPointNode* GetSize() const { return m_size; }
  TFmtPointNode* GetOrigin() const { return m_origin; }

  CString& GetDescription(CString& text) override;
  // Reads the size, the origin and the commands up to \end{picture}, with
  // the source's picture flag set meanwhile; message 25057 when the input
  // ends first. Blanks between the commands are dropped, as LaTeX ignores
  // them in a picture.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void Draw(TFmtContext* context) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  TFmtPointNode* m_size = nullptr;
  TFmtPointNode* m_origin = nullptr;
};

// The picture environment and its commands: \qbeziermax, the reader of
// \begin{picture}, the signatures of the fifteen picture commands and the
// extent and draw routines of the fourteen that draw or place.
void RegisterPictureCommands();

// The number an argument's plain text reads as (a decimal real with an
// optional exponent); 0 when nothing reads, and never NaN or infinite.
double PictureNumber(TFmtNode* argument);
// v times \unitlength in logical units, saturated.
int ScalePictureUnits(TFmtContext* context, double v);
