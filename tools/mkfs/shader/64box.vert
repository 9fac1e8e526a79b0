// Full-screen post-processing quad: position through the fixed matrices,
// colour and the first texture coordinate handed on.
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
