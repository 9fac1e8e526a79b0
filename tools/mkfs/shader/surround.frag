// Surround particles: the particle texture, faded at the box's faces and the
// near clip, and softly against the game scene's depth behind it.
uniform sampler2D textureUnit;
uniform sampler2D depthUnit;
varying vec2 vScreen;
varying float vFade;

const float kSoftDepth = 0.002;   // window depth over which a particle fades into the scene

void main()
{
    vec4 c = texture2D(textureUnit, gl_TexCoord[0].st);
    // A game pass without a depth target leaves unit 1 empty, which reads 0: no softening then.
    float scene = texture2D(depthUnit, vScreen).r;
    float soft = scene > 0.0 ? clamp((scene - gl_FragCoord.z) / kSoftDepth, 0.0, 1.0) : 1.0;
    gl_FragColor = vec4(c.rgb, c.a * vFade * soft);
}
