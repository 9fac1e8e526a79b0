// Depth occlusion: the colour shows only where the fragment lies in front of
// the scene's depth map; hidden parts are discarded.
uniform sampler2D ColorMap;
uniform sampler2D DepthMap;
varying vec2 vScreen;

void main()
{
    if (gl_FragCoord.z > texture2D(DepthMap, vScreen).r) discard;
    gl_FragColor = texture2D(ColorMap, gl_TexCoord[0].st) * gl_Color;
}
