// Movie frame: three planes (Y full size, Cr and Cb) to RGB with the
// ITU-R BT.601 video-range matrix; Rate is the frame's opacity.
uniform sampler2D YTexture;
uniform sampler2D CrTexture;
uniform sampler2D CbTexture;
uniform float Rate;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float y = 1.164383 * (texture2D(YTexture, uv).r - 0.0627451);
    float cr = texture2D(CrTexture, uv).r - 0.5019608;
    float cb = texture2D(CbTexture, uv).r - 0.5019608;
    vec3 rgb = vec3(y + 1.596027 * cr, y - 0.391762 * cb - 0.812968 * cr, y + 2.017232 * cb);
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), Rate) * gl_Color;
}
