// Soft particle: the sprite's own coordinate and its place on the screen,
// where the scene's depth is read.
varying vec2 vScreen;
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    vScreen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
}
