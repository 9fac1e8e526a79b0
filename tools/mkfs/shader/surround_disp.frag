// Surround particles' composite: the off-screen target scaled back up with
// bilinear filtering; its alpha carries the particles' coverage. The depth
// maps of the scene and of the particles are given units 4 and 5 for a
// composite that wants them.
uniform sampler2D ColorMap;
uniform sampler2D DepthSrcMap;
uniform sampler2D DepthDstMap;

void main()
{
    vec4 c = texture2D(ColorMap, gl_TexCoord[0].st);
    gl_FragColor = vec4(c.rgb, clamp(c.a, 0.0, 1.0)) * gl_Color;
}
