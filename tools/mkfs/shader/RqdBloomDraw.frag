// Bloom, draw: the composed glow as it is (the draw step adds it without
// this program; it only has to build).
uniform sampler2D Tex;

void main()
{
    gl_FragColor = texture2D(Tex, gl_TexCoord[0].st) * gl_Color;
}
