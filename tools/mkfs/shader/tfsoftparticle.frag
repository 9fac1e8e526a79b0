// Soft particle: the sprite fades where it comes close to the scene behind
// it, so it does not cut a hard line into walls and floors. Depths are the
// window depths (0 near, 1 far) of the particle and of the scene's depth map.
uniform sampler2D Base;
uniform sampler2D DepthMap;
varying vec2 vScreen;

const float kFadeDepth = 0.002;   // window depth over which the sprite fades in

void main()
{
    vec4 c = texture2D(Base, gl_TexCoord[0].st) * gl_Color;
    float scene = texture2D(DepthMap, vScreen).r;
    float fade = clamp((scene - gl_FragCoord.z) / kFadeDepth, 0.0, 1.0);
    gl_FragColor = vec4(c.rgb, c.a * fade);
}
