// The water of an underwater cell along the land: v is 0 on the water side and 1 at the
// shore, where the sea turns to foam.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 3) in vec2 vdn_Uv0;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
out float shore;
void main() {
  shore = vdn_Uv0.y;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _FoamColor;
in float shore;
out vec4 fragColor;
void main() {
  float foam = smoothstep(0.55, 1.0, shore);
  fragColor = vec4(mix(_Color.rgb * (1.0 + 0.25 * shore), _FoamColor.rgb, foam), 1.0);
}
#endif
