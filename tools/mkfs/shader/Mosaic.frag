// Mosaic: WIDTH x HEIGHT cells over the picture, each the colour at its centre.
uniform sampler2D OrigPic;
uniform float WIDTH;
uniform float HEIGHT;

void main()
{
    vec2 cells = max(vec2(WIDTH, HEIGHT), vec2(1.0));
    vec2 uv = (floor(gl_TexCoord[0].st * cells) + 0.5) / cells;
    gl_FragColor = vec4(texture2D(OrigPic, uv).rgb, 1.0) * gl_Color;
}
